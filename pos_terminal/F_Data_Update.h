#pragma once
// The upload of sales made off-line ("数据上传"): each sale of the local file at POSXS_ZT 0 is posted
// through Save_HyXs with the posting key stored with it, so a sale whose answer was lost, whose mark
// failed or whose run was killed is answered with its first number when it is sent again, never
// posted twice. A sale is marked 1 only after the server accepted it.
#include "protocol/DataPacket.h"
#include <QDialog>
#include <functional>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace pos {

class TForm1;

// The header packet of a stored sale (row of PJ_CK rows); false with the run's message.
bool InsertData(const tp::DataPacket& heads, int row, tp::DataPacket& header, QString& message);
// The line packet of a stored sale from its movement rows and their goods; false with the message
// when a row has no goods (a vanished goods would post the sale short) or the sale has no rows.
bool InsertData_Mx(const QString& id, tp::DataPacket& lines, QString& message);
// The operator's id in the local Users table; empty when absent.
QString Get_Uid(const QString& name);

// Where a test stops an upload: before the server call, after the answer, inside the local mark
// before it commits, after the mark.
enum class UploadStep { BeforeCall, AfterAnswer, BeforeMark, AfterMark };
// Called at each step with the sale's number; empty in the program.
extern std::function<void(UploadStep, const QString& id)> uploadProbe;

// The upload run into the log and the progress bar. False when it could not start (local file,
// server, account set, log-in); sales that fail are logged and left for the next run.
bool Data_Upload(QPlainTextEdit* log, QProgressBar* bar, TForm1* form);
// True while a run is in progress.
bool uploadRunning();

class TF_Data_Update : public QDialog {
    Q_OBJECT
public:
    explicit TF_Data_Update(QWidget* parent = nullptr);
    void Data_Upload();

    QPlainTextEdit* Memo1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button_start = nullptr;
    QPushButton* Button_exit = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    bool m_closeAfterRun = false;
};

} // namespace pos
