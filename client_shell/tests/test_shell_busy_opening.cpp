// The busy cursor over a modal window's opening: it stands while the window is made, shown and
// filled (its fill posted from its own show included), and the window then waits under the arrow.
#include "client_shell/FormRegistry.h"
#include "server_access/MsgService.h"

#include <QDialog>
#include <QGuiApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

bool busy() { return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor; }

// A window that fills itself after its show, as the query windows do, and then waits for the user.
class FillsAfterShow : public QDialog {
public:
    QStringList seen;

protected:
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        seen << QStringLiteral("shown %1").arg(busy());
        QTimer::singleShot(0, this, [this] {
            seen << QStringLiteral("filled %1").arg(busy());
            // the user's turn: the window waits under the arrow
            QTimer::singleShot(50, this, [this] {
                seen << QStringLiteral("waiting %1").arg(busy());
                tp::Msg::Info(QStringLiteral("完成"));
                accept();
            });
        });
    }
};

} // namespace

TEST(BusyOpening, TheCursorStaysBusyUntilAModalWindowIsShownAndFilled)
{
    QStringList seen, boxes;
    const tp::Msg::Handler previous = tp::Msg::setHandler([&](const tp::Msg::Request& r) {
        boxes << r.text;
        return QMessageBox::Ok;
    });
    FormRegistry::Register(QStringLiteral("TestFillsAfterShow"), QStringLiteral("测试"), FormRegistry::modal(
                                                                                     [&] {
                                                                                         auto* f = new FillsAfterShow;
                                                                                         QObject::connect(f, &QDialog::finished, [&seen, f] { seen = f->seen; });
                                                                                         return static_cast<QWidget*>(f);
                                                                                     },
                                                                                     true));
    bool preparedBusy = false;
    ASSERT_TRUE(FormRegistry::open(QStringLiteral("TestFillsAfterShow"), [&](QWidget*) { preparedBusy = busy(); }));
    FormRegistry::Unregister(QStringLiteral("TestFillsAfterShow"));
    tp::Msg::setHandler(previous);
    EXPECT_TRUE(preparedBusy) << "prepared under the busy cursor";
    EXPECT_EQ(seen, (QStringList{"shown 1", "filled 1", "waiting 0"}));
    EXPECT_EQ(boxes, QStringList{"完成"});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "nothing left behind";
}
