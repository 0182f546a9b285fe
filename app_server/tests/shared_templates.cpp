// Makes or drops the account-set templates that the test programs of one ctest run share.
#include "support/TestServer.h"
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "make") == 0) return testkit::makeSharedTemplates();
    if (argc == 2 && std::strcmp(argv[1], "drop") == 0) return testkit::dropSharedTemplates();
    std::fprintf(stderr, "usage: %s make|drop\n", argv[0]);
    return 2;
}
