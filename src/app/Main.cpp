#include "core/standalone/PluginStandaloneApplication.h"
#include "editor/Editor.h"
#include "product/SelfTests.h"

int main(int argc, char* argv[])
{
    // Keeps the self-tests in the program, where a test runner can find them.
    linkFrameworkSelfTests();
    installProductEditor();
    return qx::runStandaloneApplication(argc, argv);
}
