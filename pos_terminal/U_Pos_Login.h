#pragma once
// The terminal's log-in and settings routines: the operator list, rights, warehouses, employees,
// the settings read at log-in, the server log-in, the password checks and the account sets.
#include "server_access/ClientDataSet.h"
#include <QString>
#include <functional>

class QComboBox;
class QPlainTextEdit;

namespace pos {

class TForm1;

// The data module's datasets.
struct PosData {
    tp::ClientDataSet CDS_Czy{QStringLiteral("CDS_Czy")};       // operators of the terminal
    tp::ClientDataSet CDS_hy{QStringLiteral("CDS_hy")};         // member lookup result
    tp::ClientDataSet CDS_XS_DD{QStringLiteral("CDS_XS_DD")};   // held-sale header
    tp::ClientDataSet CDS_Account{QStringLiteral("CDS_Account")}; // account sets
};
PosData& DM();

// Operators with terminal access (Users.u_qt not 0) into CDS_Czy, their names into the box.
bool Load_Czy(QComboBox* box);
// Locates the operator in CDS_Czy (exact name); false when absent.
bool locateOperator(const QString& name);
// Rights, operator id, default handler, largest discount and branch of the logged-in operator
// (U_Name), from his own row.
void Set_Czy_Qx();
// The operator's warehouses into the box (kept when the query fails).
bool Get_Ware(QComboBox* box);
// Active employees (own branch only with Setup_ygxx) into the box.
bool Load_Ygxx(QComboBox* box);
// Settings at log-in, into the globals and the sale window.
void Load_Sys(TForm1* form);
// Server log-in of U_Name (client kind 51); off-line true at once.
bool Czy_dl();
// The same log-in whatever the network mode, showing nothing but the password prompt: false with
// the reason in message (a notice the server adds to a successful log-in is in message too). After
// an off-line start the server has not checked the cashier's password yet: provePassword asks for
// it and has the server check it (Yz_use) first.
bool serverLogin(QString& message, bool provePassword);
// The prompt for that password; false when cancelled. Tests replace it.
extern std::function<bool(const QString& name, QString& password)> askServerPassword;
// The SMS gateway settings and log-in; the result goes to the sale window's SMS label.
void SMS_dl(TForm1* form);

// The typed password of an operator: on-line by the server (Yz_use), off-line against the salted
// hash of the local copy. Shows the refusal; true when it matches.
bool verifyOperatorPassword(const QString& name, const QString& typed);
// A member's consumption password, on-line by the server (Yz_hymm: the generic query reads no
// hash), off-line against the salted hash of the local copy (`localVerifier`). Whether the member
// has one (true as well when the server cannot say), and whether the typed one matches (the
// refusal shown).
bool memberHasPassword(const QString& mid, const QString& localVerifier);
bool verifyMemberPassword(const QString& mid, const QString& localVerifier, const QString& typed);
// The local check alone: only a stored salted hash can match.
bool matchesStoredHash(const QString& typed, const QString& stored);

// The account sets into the dataset; the caller chooses.
bool Select_Account(tp::ClientDataSet& ds);
// The row to take without asking: the only one, or the first marked db_zt "1"; -1 otherwise.
int defaultAccountRow(tp::ClientDataSet& ds);
// The account set when a download or upload starts: mode 0 takes the only one or the one marked
// db_zt "1" without asking; otherwise (and for any other mode) the chooser. A preferred account set
// is taken when listed and refused otherwise. False with the reason in message when the list could
// not be had or nothing was chosen.
bool Select_Account_Update(int mode, QString& message, TForm1* form, const QString& preferred = {});
// Connects to configuredServer() and takes the account set for a download or upload
// started off-line; logs to the memo. False when no account set was obtained.
bool Open_Server_Data(QPlainTextEdit* log, TForm1* form, const QString& preferred = {});

// The hosted server of installation type 0: SysSetup.ini [Server] Hosted_Name, port 8016.
QString hostedServer();

// Waited after starting the local server program before connecting (ms); tests set 0.
extern int serverStartWaitMs;
// Starts the local server program when the installation type asks for it and nothing answers on
// server and port; after a start waits for it to answer.
void startLocalServer(const QString& server, const QString& port);

// The server the terminal proposes and connects to when it has no box of its own: [Server] S_Name
// and S_Port (written by the wizard after every successful start); before the first start the back
// office's [user] server_name and server_port; the port otherwise the server's own default.
void configuredServer(QString& server, QString& port);

} // namespace pos
