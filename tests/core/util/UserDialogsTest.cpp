/*
 * Checks how browserFlags turns a FileRequest into the flag bits of JUCE's file browser, one table
 * row per kind of request.
 */
#include "core/util/UserDialogs.h"

#include <gtest/gtest.h>

namespace
{

using Kind = qx::UserDialogs::ChooserKind;

// JUCE's browser flags: open 1, save 2, files 4, folders 8, several items 16, warn about overwriting 128.
TEST(UserDialogs, ChoosersWarnAboutOverwritingOnlyWhenTheRequestAsks)
{
    struct Case
    {
        Kind kind;
        bool multipleFiles;
        bool warnAboutOverwriting;
        int flags;
        const char* what;
    };
    // The expected values are sums of the bits above: 134 is 2 + 4 + 128, 21 is 1 + 4 + 16 and 9
    // is 1 + 8. The rows that open something set warnAboutOverwriting too, yet 128 must stay out
    // of their flags.
    const Case cases[] = {
        {Kind::saveFile, false, true, 134, "save, the chooser asks before replacing a file"},
        {Kind::saveFile, false, false, 6, "save, the caller asks about the final file itself"},
        {Kind::openFile, true, true, 21, "open several files"},
        {Kind::openFile, false, true, 5, "open one file"},
        {Kind::chooseFolder, false, true, 9, "a folder, in open mode as JUCE's own browser needs"},
    };
    for (const auto& c : cases)
    {
        qx::UserDialogs::FileRequest request;
        request.kind = c.kind;
        request.multipleFiles = c.multipleFiles;
        request.warnAboutOverwriting = c.warnAboutOverwriting;
        EXPECT_EQ(qx::UserDialogs::browserFlags(request), c.flags) << c.what;
    }
}

} // namespace
