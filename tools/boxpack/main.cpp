// Packs files into an archive:
//   qor-boxpack [--cipher-archive] [--md5 FILE] OUTPUT [+]NAME=PATH ...
// A leading "+" ciphers that entry (its stored name gets ".rc4"). --cipher-archive ciphers the whole archive, as
// the resource archive is stored; --md5 writes the MD5 of the written file as 32 hex digits.

#include "ArchiveWriter.h"

#include <juce_cryptography/juce_cryptography.h>

#include <iostream>

// Exit codes: 2 for a command line that cannot be used, 1 for a failed read or write, 0 for
// success. Input files are loaded while the arguments are parsed, and the archive is written only
// after the loop, so a bad entry leaves an existing output untouched.
int main(int argc, char** argv)
{
    bool cipherArchive = false;
    juce::String md5Path;
    juce::String output;
    qor::pack::ArchiveWriter writer;

    for (int n = 1; n < argc; ++n)
    {
        const juce::String arg = juce::String::fromUTF8(argv[n]);
        if (arg == "--cipher-archive")
            cipherArchive = true;
        else if (arg == "--md5" && n + 1 < argc)
            md5Path = juce::String::fromUTF8(argv[++n]);
        else if (output.isEmpty())
            output = arg;
        else
        {
            const bool ciphered = arg.startsWith("+");
            const auto entry = ciphered ? arg.substring(1) : arg;
            if (!entry.contains("="))
            {
                std::cerr << "qor-boxpack: expected NAME=PATH, got " << arg << "\n";
                return 2;
            }
            // The split is at the first "=", so a path may contain one but a stored name cannot:
            // "+a=b=c.bin" stores b=c.bin, ciphered, under the name "a".
            const auto name = entry.upToFirstOccurrenceOf("=", false, false);
            // Relative paths resolve against the working directory; an absolute path replaces it.
            const juce::File file(
                juce::File::getCurrentWorkingDirectory().getChildFile(entry.fromFirstOccurrenceOf("=", false, false)));
            if (const auto added = writer.addFile(name, file, ciphered); added.failed())
            {
                std::cerr << "qor-boxpack: " << added.getErrorMessage() << "\n";
                return 1;
            }
        }
    }

    // Only a missing output is refused: an output without entries still gives an empty archive.
    if (output.isEmpty())
    {
        std::cerr << "usage: qor-boxpack [--cipher-archive] [--md5 FILE] OUTPUT [+]NAME=PATH ...\n";
        return 2;
    }

    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile(output);
    if (const auto written = writer.writeTo(target, cipherArchive); written.failed())
    {
        std::cerr << "qor-boxpack: " << written.getErrorMessage() << "\n";
        return 1;
    }
    if (md5Path.isNotEmpty())
    {
        // Hashed from the file on disk, so this must follow writeTo; with --cipher-archive the
        // digest covers the ciphered bytes.
        const auto digest = juce::MD5(target).toHexString();
        const auto md5File = juce::File::getCurrentWorkingDirectory().getChildFile(md5Path);
        if (!md5File.replaceWithText(digest + "\n"))
        {
            // The archive is already written and stays in place here, despite the exit code 1.
            std::cerr << "qor-boxpack: cannot write " << md5File.getFullPathName() << "\n";
            return 1;
        }
    }
    return 0;
}
