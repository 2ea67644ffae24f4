#include "core/standalone/PluginStandaloneApplication.h"
#include "product/SelfTests.h"

int main(int argc, char* argv[])
{
    // Keeps the self-tests in the program, where a test runner can find them.
    linkFrameworkSelfTests();
    return qx::runStandaloneApplication(argc, argv);
}
