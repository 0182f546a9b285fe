/*
 * Works out how large a form opens and stores the size it is left at. applyOpeningSize takes the
 * stored size if there is one, else builds one from the layout's hint and gridHeightFor;
 * keepWindowSize writes the two keys the next opening reads, so both need the same section name.
 */
#include "WindowSize.h"

#include "client_shell/widgets/DBGridEh.h"
#include "U_Public_Setup.h"
#include "protocol/IniFile.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QWidget>

namespace tp::ui {

namespace {

const QString kWidthKey = QStringLiteral("Width");
const QString kHeightKey = QStringLiteral("Height");

} // namespace

int gridHeightFor(const QAbstractItemView* grid, int lines)
{
    int h = lines * grid->sizeHintForRow(0) + grid->horizontalScrollBar()->sizeHint().height() + 2 * grid->frameWidth();
    // Tables use the header's default row height because sizeHintForRow gives -1 when there is no
    // row to measure.
    if (const auto* table = qobject_cast<const QTableView*>(grid)) {
        h = lines * table->verticalHeader()->defaultSectionSize() + table->horizontalHeader()->sizeHint().height() +
            grid->horizontalScrollBar()->sizeHint().height() + 2 * grid->frameWidth();
    }
    if (const auto* db = qobject_cast<const DBGridEh*>(grid); db) h += db->footerHeight();
    return h;
}

void applyOpeningSize(QWidget* form, const QAbstractItemView* grid, const QString& section)
{
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    const tp::IniFile ini = U_Public::SysSetupIni();
    QSize size(ini.ReadInteger(section, kWidthKey, 0), ini.ReadInteger(section, kHeightKey, 0));
    // One missing or non-positive number discards both.
    if (size.width() <= 0 || size.height() <= 0) {
        size = form->sizeHint().expandedTo(form->minimumSizeHint());
        // Adds just what the grid's own hint lacks: 330 wanted against 192 hinted adds 138.
        if (grid) size.rheight() += std::max(0, gridHeightFor(grid, kOpeningLines) - grid->sizeHint().height());
    }
    // The minimum is applied last, so it wins over the screen limit.
    form->resize(size.boundedTo(room).expandedTo(form->minimumSize()));
}

void keepWindowSize(const QWidget* form, const QString& section)
{
    tp::IniFile ini = U_Public::SysSetupIni();
    ini.WriteInteger(section, kWidthKey, form->width());
    ini.WriteInteger(section, kHeightKey, form->height());
}

} // namespace tp::ui
