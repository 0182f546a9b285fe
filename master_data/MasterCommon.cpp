#include "MasterCommon.h"

#include "server_access/MsgService.h"

#include <QComboBox>

namespace md {

void LocalError(const QString& message) { tp::Msg::Info(QStringLiteral("本地提示：") + QChar(13) + message); }

bool Guarded(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const tp::Exception& e) {
        LocalError(e.message());
    } catch (const std::exception& e) {
        LocalError(QString::fromUtf8(e.what()));
    }
    return false;
}

QString UserColumns()
{
    return QStringLiteral("id,U_Name,U_Ht,U_Qt,U_Mobile,Chain_ID,Chain_Name,U_Setup,U_Purchase,U_Sale,U_Kc,U_Money,"
                          "U_Other,U_Member,U_Wx,U_POS,Mobile_Xsgl,Mobile_Jhgl,Mobile_Kcgl,Mobile_Jbxx,Ht_Myyg,mryg,"
                          "Mobile_Myyg,yhje");
}

RecordPacket& RecordPacket::text(const QString& name, int size, const QVariant& v)
{
    m_p.fields.append({name, tp::FieldType::String, size});
    m_cells.append(v.isValid() ? QVariant(v.toString()) : QVariant());
    return *this;
}

RecordPacket& RecordPacket::boolean(const QString& name, bool v)
{
    m_p.fields.append({name, tp::FieldType::Boolean, 0});
    m_cells.append(v);
    return *this;
}

RecordPacket& RecordPacket::integer(const QString& name, const QVariant& v)
{
    m_p.fields.append({name, tp::FieldType::Integer, 0});
    m_cells.append(v.isValid() ? QVariant(qint64(v.toLongLong())) : QVariant());
    return *this;
}

RecordPacket& RecordPacket::currency(const QString& name, const QVariant& v)
{
    m_p.fields.append({name, tp::FieldType::Currency, 0});
    m_cells.append(v);
    return *this;
}

tp::DataPacket RecordPacket::packet() const
{
    tp::DataPacket p = m_p;
    p.appendRow(m_cells);
    return p;
}

tp::OleVariant RecordPacket::data() const { return tp::OleVariant(packet()); }

QStringList ColumnTexts(const tp::ClientDataSet& ds, const QString& field)
{
    QStringList out;
    const int c = ds.FieldIndex(field);
    if (c < 0 || !ds.Active()) return out;
    for (int r = 0; r < ds.RecordCount(); ++r) {
        const QVariant v = ds.cellAt(r, c);
        out.append(v.isValid() ? v.toString() : QString());
    }
    return out;
}

void SelectText(QComboBox* combo, const QString& text) { combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly)); }

} // namespace md
