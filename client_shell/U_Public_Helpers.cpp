/*
 * Works on client datasets through their field names, mostly in place. The serial-number checks
 * walk all lines with the bound controls switched off and move the cursor, so a caller that needs
 * its position must restore it. Two functions stand apart: one asks the server for earlier
 * receipts with serial numbers, the other hands the session's company data to a report through a
 * callback.
 */
#include "U_Public_Helpers.h"

#include "client_shell/documents/DocumentPackets.h"
#include "server_access/U_Public_Net.h"
#include "U_Public_Session.h"

#include <QIODevice>
#include <QSet>

namespace U_Public {

bool FindCDSField(const tp::ClientDataSet& ds, const QString& FieldName)
{
    for (const tp::FieldDef& d : ds.FieldDefs())
        if (d.name.compare(FieldName, Qt::CaseInsensitive) == 0) return true;
    return false;
}

int GetCDSField_Integer(const tp::ClientDataSet& ds, const QString& FieldName)
{
    if (!FindCDSField(ds, FieldName)) return 0;
    return ds.FieldByName(FieldName).AsInteger();
}

void CDS_Copy(const tp::ClientDataSet& CDS_Source, tp::ClientDataSet& CDS_Objective)
{
    // Definitions and values are both taken before the target is closed, so the rebuilding below
    // no longer reads the source.
    const QList<tp::FieldDef> defs = CDS_Source.FieldDefs();
    QList<QVariant> values;
    values.reserve(defs.size());
    for (const tp::FieldDef& d : defs) {
        const tp::Field f = CDS_Source.FindField(d.name);
        // Without a current record (RecNo 0) each value is an empty QVariant, and the target still
        // gets its one row.
        values.append(f.isValid() && CDS_Source.RecNo() > 0 ? f.Value() : QVariant());
    }
    CDS_Objective.Close();
    // Old definitions must go first, or the target would mix its former fields with the source's.
    CDS_Objective.clearFieldDefs();
    for (const tp::FieldDef& d : defs) CDS_Objective.addFieldDef(d.name, d.type, d.size);
    CDS_Objective.CreateDataSet();
    CDS_Objective.Append();
    for (int i = 0; i < defs.size(); ++i) CDS_Objective.FieldByName(defs[i].name).setValue(values[i]);
    CDS_Objective.Post();
}

tp::OleVariant StreamToVariant(QIODevice& stream)
{
    // A sequential device cannot seek, so it yields only what is still unread; any other is
    // rewound, whatever was read before.
    if (!stream.isSequential()) stream.seek(0);
    return tp::OleVariant::fromBytes(stream.readAll());
}

// Existing definitions are not cleared here, so the dataset should come without fields.
void Create_CDS_Pltj(tp::ClientDataSet& ds)
{
    using tp::FieldType;
    ds.addFieldDef(QStringLiteral("dzl"), FieldType::Float);
    ds.addFieldDef(QStringLiteral("sptj"), FieldType::Boolean);
    ds.addFieldDef(QStringLiteral("tjje"), FieldType::Currency);
    ds.addFieldDef(QStringLiteral("hytjje"), FieldType::Currency);
    ds.addFieldDef(QStringLiteral("rq_zt"), FieldType::Integer);
    ds.addFieldDef(QStringLiteral("rq1"), FieldType::String, 20);
    ds.addFieldDef(QStringLiteral("rq2"), FieldType::String, 20);
    ds.addFieldDef(QStringLiteral("rq3"), FieldType::String, 20);
    ds.addFieldDef(QStringLiteral("dxzk"), FieldType::Boolean);
    ds.addFieldDef(QStringLiteral("Chain_ID"), FieldType::String, 50);
    ds.addFieldDef(QStringLiteral("u_name"), FieldType::String, 50);
    ds.addFieldDef(QStringLiteral("P_RetailPrice"), FieldType::Currency);
    ds.addFieldDef(QStringLiteral("P_Member_Price"), FieldType::Currency);
    ds.addFieldDef(QStringLiteral("zsz_zt"), FieldType::Integer);
    ds.addFieldDef(QStringLiteral("hydjyh"), FieldType::Boolean);
    ds.addFieldDef(QStringLiteral("hydjyh_splx"), FieldType::Boolean);
    ds.addFieldDef(QStringLiteral("lbtj"), FieldType::Boolean);
    ds.addFieldDef(QStringLiteral("P_Specifications"), FieldType::String, 50);
    ds.addFieldDef(QStringLiteral("p_id"), FieldType::String, 50);
    ds.CreateDataSet();
}

int PosEx(const QString& substr, const QString& text, int times)
{
    if (substr.isEmpty()) return 0;
    int total = 0;
    QString rest = text;
    for (int i = 0; i < times; ++i) {
        // indexOf counts from 0 and gives -1 for no match, so adding 1 makes 0 the end signal. For
        // "-" in "a-b-c" and times 2, p is 2, the rest is "b-c", p is 2 again, and the sum 4 is
        // the position in the whole text.
        const int p = int(rest.indexOf(substr)) + 1;
        if (p == 0) break;
        total += p;
        rest = rest.mid(p);
    }
    return total;
}

void yzCDS_Ch(tp::ClientDataSet& ds)
{
    ds.DisableControls();
    try {
        ds.First();
        while (!ds.Eof()) {
            // A line already at quantity 1 is skipped and keeps its stored amount; the amount is
            // worked out again only where the quantity changes.
            if (!ds.FieldByName(QStringLiteral("ch")).AsString().isEmpty() && ds.FieldByName(QStringLiteral("sl")).AsFloat() != 1.0) {
                ds.Edit();
                ds.FieldByName(QStringLiteral("sl")).setAsFloat(1);
                const double dj = ds.FieldByName(QStringLiteral("dj")).AsFloat();
                const double dzl = ds.FieldByName(QStringLiteral("dzl")).AsFloat();
                ds.FieldByName(QStringLiteral("zje")).setAsCurrency(tp::doc::lineAmount(dj, 1, dzl));
                ds.Post();
            }
            ds.Next();
        }
    } catch (...) {
        // DisableControls needs its counterpart on the error path too, or the bound controls would
        // stay switched off after the exception.
        ds.EnableControls();
        throw;
    }
    ds.EnableControls();
}

QString PD_Chcf(tp::ClientDataSet& ds)
{
    QString repeat;
    QSet<QString> seen;
    ds.DisableControls();
    try {
        ds.First();
        while (!ds.Eof()) {
            const QString ch = ds.FieldByName(QStringLiteral("ch")).AsString();
            if (!ch.isEmpty()) {
                // A later repeat overwrites an earlier one: A, B, A, C, B first sets A and ends
                // with B. The comparison is case-sensitive, and lines without a serial number
                // never count as equal.
                if (seen.contains(ch)) repeat = ch;
                else seen.insert(ch);
            }
            ds.Next();
        }
    } catch (...) {
        ds.EnableControls();
        throw;
    }
    ds.EnableControls();
    return repeat;
}

bool pd_CHjh(const QString& spid)
{
    tp::ClientDataSet ds;
    // A failed query also answers false, so false alone does not prove that no such receipt
    // exists.
    if (!Select_SQL(QStringLiteral("select ch from StockChange where p_id=") + QuotedStr(spid) +
                        QStringLiteral(" and zt=2 and ch<>''"),
                    ds))
        return false;
    return ds.RecordCount() > 0;
}

void insertCH(tp::ClientDataSet& ds, const QString& ch, const QString& ys, tp::Currency dj, const QString& pz)
{
    ds.Insert();
    ds.FieldByName(QStringLiteral("xz")).setAsBoolean(false);
    ds.FieldByName(QStringLiteral("ch")).setAsString(ch);
    ds.FieldByName(QStringLiteral("dj")).setAsFloat(dj.toDouble());
    ds.FieldByName(QStringLiteral("ys")).setAsString(ys);
    ds.FieldByName(QStringLiteral("pz")).setAsString(pz);
    ds.Post();
}

void LoadReport(const std::function<void(const QString& name, const QString& value)>& setVariable)
{
    // Calling an empty std::function would throw, so without a setter nothing is passed on.
    if (!setVariable) return;
    setVariable(QStringLiteral("单位名称"), C_Name);
    setVariable(QStringLiteral("单位地址"), C_Address);
    setVariable(QStringLiteral("邮政编码"), C_PostalCode);
    setVariable(QStringLiteral("单位联系电话"), C_Tel);
    setVariable(QStringLiteral("传真号码"), C_Fax);
    setVariable(QStringLiteral("网址"), C_Net);
}

} // namespace U_Public
