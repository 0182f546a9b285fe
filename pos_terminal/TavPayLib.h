#pragma once
// The payment library for Alipay and WeChat Pay barcode payments, loaded at run time from the
// program's folder ("TavPay": libTavPay.so). Without it the wallets cannot charge, and the program
// goes on. Every payment is initialization_Pay, Zfb_Pay or Wx_Pay, then FreeDll.
#include <QString>

namespace pos::TavPay {

enum Wallet { Alipay = 1, WeChat = 2 };

// Loads the library once; false when it is missing or lacks an entry point.
bool available();
// Why it is not available (empty when it is).
QString problem();
// Charges amount yuan for the payer code under the order number; true when the library answers paid.
// False without a call when the library is not available.
bool pay(Wallet wallet, const QString& payerCode, const QString& orderNo, const QString& operatorName, double amount);
// Tests point it at another file (an empty path restores the one beside the program) and unload.
void setLibraryPath(const QString& path);

} // namespace pos::TavPay
