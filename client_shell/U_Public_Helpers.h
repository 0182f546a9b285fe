#pragma once
// Helpers for client datasets and the checks that keep serial numbers consistent on document lines.
#include "server_access/ClientDataSet.h"
#include "protocol/Currency.h"

#include <QString>
#include <functional>

class QIODevice;

namespace U_Public {

// ---- datasets ----

// True when the dataset's field definitions hold one of that name (compared without regard to case).
bool FindCDSField(const tp::ClientDataSet& ds, const QString& FieldName);
// The field's value on the current record as an integer; 0 when the dataset has no such field.
int GetCDSField_Integer(const tp::ClientDataSet& ds, const QString& FieldName);
// The target gets the source's field definitions (name, type, size) and exactly one row: the
// source's current record.
void CDS_Copy(const tp::ClientDataSet& CDS_Source, tp::ClientDataSet& CDS_Objective);
// The whole stream from its start, as a byte array (a picture for a record packet).
tp::OleVariant StreamToVariant(QIODevice& stream);
// Adds the fields of the promotional-price packet (Update_cxsptj, Update_Pltj) and opens the dataset.
void Create_CDS_Pltj(tp::ClientDataSet& ds);
// Position (1-based) of the times-th occurrence of a one-character substring (the last one when
// there are fewer; 0 when none): the positions found one after the other, each in the rest of the
// text after the previous one, summed.
int PosEx(const QString& substr, const QString& text, int times);

// ---- serial numbers on document lines (fields ch, sl, dj, dzl, zje) ----

// Every line with a serial number gets quantity 1 and its amount dj × dzl again (rounded as
// tp::doc::lineAmount); other lines keep their quantity. The cursor ends after the last line.
void yzCDS_Ch(tp::ClientDataSet& ds);
// A serial number that occurs on more than one line (the last such repeat), or empty.
QString PD_Chcf(tp::ClientDataSet& ds);
// True when the goods was ever received on a purchase receipt with serial numbers.
bool pd_CHjh(const QString& spid);
// Inserts one unchosen row into a serial-choice dataset (xz, ch, dj, ys, pz) at its cursor.
void insertCH(tp::ClientDataSet& ds, const QString& ch, const QString& ys, tp::Currency dj, const QString& pz);

// ---- printed reports ----

// The company variables every printed report receives, from the company record: "单位名称",
// "单位地址", "邮政编码", "单位联系电话", "传真号码", "网址". The template printer prepares its report,
// then hands its variable setter here, before it sets the document's own variables.
void LoadReport(const std::function<void(const QString& name, const QString& value)>& setVariable);

} // namespace U_Public
