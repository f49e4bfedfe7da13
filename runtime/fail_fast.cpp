// The shipped program is built without exceptions. The C++ runtime still reaches for its
// throwing helpers (allocation failure, string length checks, a pure virtual call); linking
// the library's versions brings in the exception runtime, the unwinder, the thread library and
// the demangler behind the verbose terminate handler. Here every such path ends the process at
// once instead, which is all the library's versions could do in a program that catches nothing.
//
// What it replaces: libstdc++'s operator new and delete, its std::__throw_* helpers and the
// pure and deleted virtual handlers. A library call that reaches a throwing helper not listed
// here links the library's own again, and with it the exception runtime: far more than the
// little room the program's 64 KiB limit leaves. So cmake/check_footprint.cmake fails the
// footprint test on the program's size and also on any throw or personality routine in its
// linker map, which catches such a link even while the size still passes.
#include <bits/functexcept.h>

#include <cstdlib>
#include <new>

namespace {

[[noreturn]] void FailFast() { __builtin_trap(); }

void* Allocate(std::size_t size) {
    if (void* p = std::malloc(size ? size : 1)) return p;
    FailFast();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

extern "C" [[noreturn]] void __cxa_pure_virtual() { FailFast(); }
extern "C" [[noreturn]] void __cxa_deleted_virtual() { FailFast(); }

namespace std {

void __throw_bad_exception() { FailFast(); }
void __throw_bad_alloc() { FailFast(); }
void __throw_bad_array_new_length() { FailFast(); }
void __throw_bad_cast() { FailFast(); }
void __throw_bad_typeid() { FailFast(); }
void __throw_logic_error(const char*) { FailFast(); }
void __throw_domain_error(const char*) { FailFast(); }
void __throw_invalid_argument(const char*) { FailFast(); }
void __throw_length_error(const char*) { FailFast(); }
void __throw_out_of_range(const char*) { FailFast(); }
void __throw_out_of_range_fmt(const char*, ...) { FailFast(); }
void __throw_runtime_error(const char*) { FailFast(); }
void __throw_range_error(const char*) { FailFast(); }
void __throw_overflow_error(const char*) { FailFast(); }
void __throw_underflow_error(const char*) { FailFast(); }
void __throw_system_error(int) { FailFast(); }
void __throw_bad_function_call() { FailFast(); }

}  // namespace std
