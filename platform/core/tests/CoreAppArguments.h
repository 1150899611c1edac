#pragma once
// The command line the tests make their QCoreApplication with: the program's name alone.
// QCoreApplication keeps references to the count and the array for its whole life, so both live
// as long as the program.

namespace coretest {

inline int g_argc = 1;
inline char g_arg0[] = "platform-core-tests";
inline char* g_argv[] = {g_arg0, nullptr};

}  // namespace coretest
