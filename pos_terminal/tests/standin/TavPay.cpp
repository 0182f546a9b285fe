// A stand-in for the payment library, for the tests: paid unless the payer code starts with "0";
// every call is appended to the file named by TAVPAY_STANDIN_LOG, one line each.
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void log(const char* line)
{
    const char* file = std::getenv("TAVPAY_STANDIN_LOG");
    if (!file) return;
    if (FILE* f = std::fopen(file, "a")) {
        std::fputs(line, f);
        std::fputc('\n', f);
        std::fclose(f);
    }
}

int payment(const char* kind, const char* code, const char* order, const char* op, double amount, char* out)
{
    char line[512];
    std::snprintf(line, sizeof line, "%s %s %s %s %.2f", kind, code, order, op, amount);
    log(line);
    const bool paid = code && code[0] != '0';
    if (out) std::strcpy(out, paid ? "SUCCESS" : "FAIL");
    return paid ? 1 : 0;
}

} // namespace

extern "C" {
__attribute__((visibility("default"))) int initialization_Pay()
{
    log("init");
    return 0;
}
__attribute__((visibility("default"))) int Zfb_Pay(const char* code, const char* order, const char* op, double amount, char* out)
{
    return payment("zfb", code, order, op, amount, out);
}
__attribute__((visibility("default"))) int Wx_Pay(const char* code, const char* order, const char* op, double amount, char* out)
{
    return payment("wx", code, order, op, amount, out);
}
__attribute__((visibility("default"))) int FreeDll()
{
    log("free");
    return 0;
}
}
