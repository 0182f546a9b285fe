#include "AccountsSide.h"

namespace tp::accounts {

namespace {

FieldDef text(const char* name, int size) { return {QString::fromLatin1(name), FieldType::String, size}; }
FieldDef money(const char* name) { return {QString::fromLatin1(name), FieldType::Currency, 0}; }
FieldDef flag(const char* name) { return {QString::fromLatin1(name), FieldType::Boolean, 0}; }
FieldDef integer(const char* name) { return {QString::fromLatin1(name), FieldType::Integer, 0}; }

} // namespace

QList<FieldDef> paymentHeaderFields(const Side& s)
{
    return {{s.headerPartyId, FieldType::String, 20},
            {s.headerPartyName, FieldType::String, 100},
            money("fkje"),
            money("yhje"),
            text("fkfs", 20),
            text("ygmc", 20),
            text("rq", 20),
            text("bz", 100),
            text("U_Name", 20),
            flag("Yfk"),
            text("Client_Key", 64)};
}

QList<FieldDef> allocationFields(const Side& s)
{
    if (!s.supplier)
        return {flag("fk_zt"),   integer("Dj_zt"), text("id", 20),       text("Date_Time", 20), money("YS_je"),
                money("SS_je"),  money("YH_je"),   money("yfk_je"),      money("qk"),           text("Settlement", 50),
                text("bz", 500), money("hkje"),    money("yhje")};
    return {flag("fk_zt"),   integer("Dj_zt"),        text("id", 20),     text("Date_Time", 20), money("T_QK_je"), money("T_YH_je"),
            money("T_SF_je"), money("YF_je"),         money("SF_je"),     money("YH_je"),        money("yfk_je"),  text("Settlement", 50),
            text("bz", 200), money("qk"),             money("hkje"),      money("yhje")};
}

} // namespace tp::accounts
