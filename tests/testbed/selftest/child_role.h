// What the self-test program does when the process tests start it as their child.
#pragma once

// "exit <code>": exits with <code> when its arguments and QVX_SELFTEST_VALUE arrived intact.
// "wait": waits until it is ended.
int ActAsChild(int argc, char** argv);

inline constexpr wchar_t kChildValueVariable[] = L"QVX_SELFTEST_VALUE";
inline constexpr wchar_t kChildValue[] = L"two words \"quoted\" and a\\ backslash";
