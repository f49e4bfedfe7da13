#include "check.h"
#include "child_role.h"

#include <cstring>

int main(int argc, char** argv) {
    // The process tests start this program again as their child.
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0) return ActAsChild(argc - 2, argv + 2);
    return quorvex::winebed::RunTests(argc, argv);
}
