#pragma once

// The framework's self-tests register with JUCE's list of unit tests when this library's object file is linked; a
// program that wants them runnable calls this once (it answers how many there are).
int linkFrameworkSelfTests();
