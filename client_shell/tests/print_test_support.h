#pragma once
// Shared by the printing tests: the shipped templates as the program's folder, a job recorder,
// line datasets, and reading a PDF back as text.
#include "client_shell/printing/ReportPreview.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace printtest {

// The built program's folder, where the build installs report/ and BarCode/.
inline QString binFolder() { return QDir(QCoreApplication::applicationDirPath() + "/../bin").absolutePath(); }

// Takes the jobs instead of the preview and the printer while it lives.
struct JobRecorder {
    QList<tp::report::Job> jobs;
    JobRecorder()
    {
        tp::report::setSink([this](const tp::report::Job& j) { jobs.append(j); });
    }
    ~JobRecorder() { tp::report::setSink({}); }
    const tp::report::Job& last() const { return jobs.last(); }
    QString var(const QString& name) const { return jobs.last().data.variables.value(name); }
    QString allText() const
    {
        QString s;
        for (int p = 0; p < jobs.last().doc.pages.size(); ++p) s += jobs.last().doc.texts(p).join(u'\n') + u'\n';
        return s;
    }
};

// A line dataset as a document form holds it.
struct FormLine {
    QString pid, name, ch;
    double sl, dj, zje;
};
inline void formLines(tp::ClientDataSet& ds, const QList<FormLine>& rows)
{
    using tp::FieldType;
    ds.clearFieldDefs();
    for (const char* f : {"P_ID", "P_Name", "ys", "ch", "T_P_Unit", "pz", "bz", "p_gn"})
        ds.addFieldDef(QString::fromLatin1(f), FieldType::String, 100);
    ds.addFieldDef("dj", FieldType::Currency);
    ds.addFieldDef("sl", FieldType::Float);
    ds.addFieldDef("zje", FieldType::Currency);
    ds.addFieldDef("dzl", FieldType::Float);
    ds.CreateDataSet();
    for (const FormLine& l : rows) {
        ds.Append();
        ds.FieldByName("P_ID").setAsString(l.pid);
        ds.FieldByName("P_Name").setAsString(l.name);
        ds.FieldByName("ch").setAsString(l.ch);
        ds.FieldByName("T_P_Unit").setAsString("台");
        ds.FieldByName("sl").setAsFloat(l.sl);
        ds.FieldByName("dj").setAsCurrency(tp::Currency::fromDouble(l.dj));
        ds.FieldByName("zje").setAsCurrency(tp::Currency::fromDouble(l.zje));
        ds.FieldByName("dzl").setAsFloat(1);
        ds.Post();
    }
}

// pdftotext of a file (poppler-utils), as searching or copying from it gives it; empty when it
// cannot run.
inline QString pdfText(const QString& path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Common characters the CJK fonts draw with the glyphs of radicals.
inline const QString kRadicalGlyphText = QStringLiteral("手机 文 人 金 页 角 长 大 户 方 日 欠 网 老 色 一二三");

} // namespace printtest
