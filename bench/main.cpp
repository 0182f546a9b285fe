// tp_bench: the speed figures, printed as ratios measured in one run. Run by hand:
//   build/bin/tp_bench            all (but writers, mixedload and genericload, minutes each: only when named)
//   build/bin/tp_bench echo search parts memory postings retail grid fold pinyin spreadsheet pickers print pos possync master parties receipt sales accounts inventory stockqueries purchase members membercentre writers mixedload chainwriters freshplans genericload
// PostgreSQL figures need TP_TEST_PG (see scripts/pg-test-cluster.sh); the writers, postings and
// upload figures a cluster started as a shop runs it (TP_PG_SHOP=1).
#include "protocol/HeapTuning.h"
#include "protocol/TimeZone.h"
#include <QApplication>
#include <cstdio>
#include <cstring>

void benchEcho();
void benchSearch();
void benchMemory();
void benchSearchParts();
void benchMemoryChild(const char* file);
__attribute__((weak)) void benchSpreadsheetChild(const char* file);
// written beside the modules they measure; absent ones are skipped
__attribute__((weak)) void benchPostings();
__attribute__((weak)) void benchGrid();
__attribute__((weak)) void benchFold();
__attribute__((weak)) void benchPinyin();
__attribute__((weak)) void benchRetail();
__attribute__((weak)) void benchSpreadsheet();
__attribute__((weak)) void benchPrint();
__attribute__((weak)) void benchPickers();
__attribute__((weak)) void benchPos();
__attribute__((weak)) void benchPosSync();
__attribute__((weak)) void benchMasterData();
__attribute__((weak)) void benchParties();
__attribute__((weak)) void benchReceipt();
__attribute__((weak)) void benchSales();
__attribute__((weak)) void benchAccounts();
__attribute__((weak)) void benchInventory();
__attribute__((weak)) void benchStockQueries();
__attribute__((weak)) void benchPurchase();
__attribute__((weak)) void benchMembers();
__attribute__((weak)) void benchMemberCentre();
__attribute__((weak)) void benchWriters();
__attribute__((weak)) void benchMixedLoad();
__attribute__((weak)) void benchChainWriters();
__attribute__((weak)) void benchFreshPlans();
__attribute__((weak)) void benchChainYear();
__attribute__((weak)) void benchGenericLoad();

int main(int argc, char** argv)
{
    // the programs' heap and time-zone settings, which the figures are measured with
    tp::heap::tune();
    tp::timezone::pin();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    if (argc == 3 && std::strcmp(argv[1], "memory-child") == 0) {
        QCoreApplication app(argc, argv);
        benchMemoryChild(argv[2]);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "spreadsheet-child") == 0 && benchSpreadsheetChild) {
        QCoreApplication app(argc, argv);
        benchSpreadsheetChild(argv[2]);
        return 0;
    }
    QApplication app(argc, argv);
    struct Entry { const char* name; void (*fn)(); } all[] = {
        {"echo", benchEcho}, {"search", benchSearch}, {"parts", benchSearchParts}, {"memory", benchMemory},
        {"postings", benchPostings}, {"retail", benchRetail}, {"grid", benchGrid}, {"fold", benchFold}, {"pinyin", benchPinyin}, {"spreadsheet", benchSpreadsheet},
        {"print", benchPrint},
        {"pickers", benchPickers},
        {"pos", benchPos},
        {"possync", benchPosSync},
        {"master", benchMasterData},
        {"parties", benchParties},
        {"receipt", benchReceipt},
        {"sales", benchSales},
        {"accounts", benchAccounts},
        {"inventory", benchInventory},
        {"stockqueries", benchStockQueries},
        {"purchase", benchPurchase},
        {"members", benchMembers},
        {"membercentre", benchMemberCentre},
        {"writers", benchWriters},
        {"mixedload", benchMixedLoad},
        {"chainwriters", benchChainWriters},
        {"freshplans", benchFreshPlans},
        {"chainyear", benchChainYear},
        {"genericload", benchGenericLoad},
    };
    for (const Entry& e : all) {
        // the long loads run only when named
        const bool long_ = std::strcmp(e.name, "writers") == 0 || std::strcmp(e.name, "mixedload") == 0 || std::strcmp(e.name, "chainwriters") == 0 || std::strcmp(e.name, "freshplans") == 0 || std::strcmp(e.name, "chainyear") == 0 || std::strcmp(e.name, "genericload") == 0;
        bool wanted = argc < 2 && !long_;
        for (int i = 1; i < argc; ++i) wanted |= std::strcmp(argv[i], e.name) == 0;
        if (!wanted) continue;
        if (!e.fn) { std::printf("%s: not built\n", e.name); continue; }
        std::printf("== %s\n", e.name);
        std::fflush(stdout);
        e.fn();
        std::fflush(stdout);
    }
    return 0;
}
