#pragma once
// Reading the member number from a member card into an edit box (F12 in the member-number boxes).
//
// Sys_Setup.ini [IC]:
//   ICzt        card reading on (default off)
//   IClx        0 contact SLE4442 reader, 1 contactless M1 reader
//   ICdk        port of the contact reader: 3 is the USB (PC/SC) reader; 0 to 2, serial
//               readers, cannot be opened here
//   ICPWD       the cards' security code, scrambled under the settings key
//   DefaultPWD  the code used when ICPWD is empty (default "c4e1b7", six hexadecimal digits)
//   M1Block     the M1 data block holding the number (default 4)
//   M1Key       its key A, twelve hexadecimal digits (default the transport key FFFFFFFFFFFF)
#include <QString>
#include <functional>

class QLineEdit;
class QWidget;

namespace U_Public {

// Reads a card on the configured reader. True when a number was read: the box then holds it, all
// selected. A disabled reader and unknown kinds answer false silently.
bool Read_IC(QWidget* hwd, QLineEdit* R_Edit);

// The contact card, step by step; each failed step shows its message ("系统信息") and answers false.
bool Read_4442(QWidget* hwn, QString& T_Str);
bool Init_4442(QWidget* hwn); // "打开读卡器失败！"
bool Test_4442(QWidget* hwn); // "没找到卡片，请插入4442卡！"
bool Pass_4442(QWidget* hwn); // "卡片密码错误！"

// F12 in box reads a card into it; after runs when a number was read (the form moves on or
// searches).
void BindReadIC(QLineEdit* box, std::function<void()> after = {});

} // namespace U_Public
