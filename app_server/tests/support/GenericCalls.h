#pragma once
// The generic query and statement as a client sends them, with the status, message and rows kept.
#include "server_access/pCCU.h"

namespace testkit {

struct Answer {
    int status = -100;
    QString msg;
    tp::DataPacket rows;
};

inline Answer query(TServerMethods1Client& p, const QString& account, const QString& sql)
{
    Answer a;
    tp::OleVariant v;
    a.status = p.GetSearchData(account, a.msg, sql, v);
    if (v.isPacket()) a.rows = v.packet();
    return a;
}

inline Answer exec(TServerMethods1Client& p, const QString& account, const QString& sql)
{
    Answer a;
    a.status = p.Exe_SQL(account, a.msg, sql);
    return a;
}

} // namespace testkit
