#pragma once
// The one table of every server method of TServerMethods1: the only place a method's signature is
// written. Proxy and server dispatch are checked against it.
#include "Wire.h"
#include <QStringView>
#include <vector>

namespace tp {

enum class ResultKind { Integer, String };

// Which group of server code implements a method.
enum class MethodFamily { Session, Postings, MasterData, MembersMoneyRepair, Uncalled };

struct ArgDef {
    const char* name;
    ArgKind kind;
    bool var;
};

struct MethodDef {
    const char* name;                // without the "TServerMethods1." prefix
    std::vector<ArgDef> args;        // wire order
    ResultKind result = ResultKind::Integer;
    MethodFamily family = MethodFamily::Uncalled;
    bool inPos = true;               // the terminal's build of the proxy has it
    std::vector<ArgDef> posArgs;     // the terminal's own signature where it differs; empty otherwise

    const std::vector<ArgDef>& argsFor(bool pos) const { return pos && !posArgs.empty() ? posArgs : args; }
    int varCount() const;
};

const std::vector<MethodDef>& methodTable();
// Looks a method up by its bare name ("GetSearchData") or with the class prefix; nullptr if unknown.
const MethodDef* findMethod(QStringView name);
// Index of a method in the table, -1 when unknown.
int methodIndex(QStringView name);

inline constexpr const char* kClassPrefix = "TServerMethods1.";

} // namespace tp
