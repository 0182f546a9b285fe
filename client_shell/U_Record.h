#pragma once
// The print records: the header values a document form or a reprint hands to its print routine
// (passed by value: the routine works on its own copy). Money is fixed-point with four decimals.
#include "protocol/Currency.h"

#include <QString>

namespace U_Record {

// Sales-side documents: sale, sales return, sales order, exchange, goods loan.
struct TPrintck {
    QString khid, khmc, lxr, lxdh, lxdz;
    QString djrq; // "yyyy-mm-dd" when a form fills it
    QString djid; // empty for a document not yet posted
    QString ckmc, jbr;
    tp::Currency dhje, ydje; // orders only
    QString khqk;            // "客户欠款：…" or "客户预付：…", ready to print
    QString fkfs, jrrq, bz, czy;
    tp::Currency yfje, sfje, yhje, yfk, qkje;
    QString fph;
    // the exchange
    QString ckmc_t, ckmc_s;
    int hhfkzt = 0; // 1 when the shop refunds the difference
    tp::Currency hh_tje, hh_sje;
};

// Purchase-side documents: purchase receipt, purchase return, purchase order.
struct TPrintrk {
    QString ghsid, ghsmc, lxr, lxdh, lxdz, djrq, djid, ckmc, jbr;
    tp::Currency dhje, ydje;
    QString ghsqk; // "我方欠款：…" or "我方预付：…"
    QString fkfs, jrrq, bz, czy;
    tp::Currency yfje, sfje, yhje, yfk, qkje;
    QString fph;
};

struct TPrint_Khskd { // customer receipt
    QString bz;
    tp::Currency Skje;
    QString khmc, ygmc, fkfs, u_name, rq;
};

struct TPrint_Ghsfkd { // supplier payment
    QString bz;
    tp::Currency fkje;
    QString ghsmc, ygmc, fkfs, u_name, rq;
};

struct TPrint_Kcbs_by { // loss report and gain report
    QString bz, djid, ckmc, ygmc, u_name, rq;
};

struct TPrint_Kcdb { // transfer
    QString bz, djid, ckmc1, ckmc2, ygmc, u_name, rq;
};

struct TPrint_Hycz { // member top-up receipt
    QString hykh, hymc, rq;
    tp::Currency knje, czje, yhje;
    QString czy, fkfs, bz;
};

} // namespace U_Record
