// The character table of a compiled message file as the database driver reads it: type flags,
// case partner and collating class of each byte, and the alphabetic mode; with the class tests
// over it.
//
// Each message-file reader keeps the table of the file it opened (CKuvXmxReader::CharTable), so
// readers on several connection threads never see each other's tables. A table starts as plain
// ASCII (msgfile/xmx_format.h) in alphabetic mode 1.
//
// The tests take a character code and look at its low byte, unless said otherwise; they answer
// 1 or 0:
//   IsAlpha 0x03  IsUpper 0x01  IsLower 0x02  IsDigit 0x04  IsXDigit 0x44  IsSpace 0x08
//   IsPunct 0x10  IsAlnum 0x07  IsPrint 0x97  IsGraph 0x17  IsCntrl 0x20  TestFlag800 0x800
//   IsLeadByte 0x100
#pragma once

#include <cstdint>

struct KuvXmxCharTable {
    std::uint16_t flags[256];      // xmx::kChar... bits
    std::uint8_t partner[256];     // the other-case form
    std::uint8_t char_class[256];  // the collating class
    int alpha_mode;                // 1 to 3; 2 is the two-byte mode

    // The plain ASCII table in mode 1.
    KuvXmxCharTable();
};

int KuvXmxIsAlpha(const KuvXmxCharTable& table, int code);
int KuvXmxIsUpper(const KuvXmxCharTable& table, int code);
int KuvXmxIsLower(const KuvXmxCharTable& table, int code);
int KuvXmxIsDigit(const KuvXmxCharTable& table, int code);
int KuvXmxIsXDigit(const KuvXmxCharTable& table, int code);
int KuvXmxIsSpace(const KuvXmxCharTable& table, int code);
int KuvXmxIsPunct(const KuvXmxCharTable& table, int code);
int KuvXmxIsAlnum(const KuvXmxCharTable& table, int code);
int KuvXmxIsPrint(const KuvXmxCharTable& table, int code);
int KuvXmxIsGraph(const KuvXmxCharTable& table, int code);
int KuvXmxIsCntrl(const KuvXmxCharTable& table, int code);
int KuvXmxTestFlag800(const KuvXmxCharTable& table, int code);
int KuvXmxIsLeadByte(const KuvXmxCharTable& table, int code);

// On the code itself, without the table: below 128; an ASCII letter or digit; code & 0x7F.
int KuvXmxIsAscii(int code);
int KuvXmxIsAsciiAlnum(int code);
int KuvXmxToAscii(int code);

// The case partner when the byte is lower-case (ToUpper) or upper-case (ToLower), else the code.
int KuvXmxToUpper(const KuvXmxCharTable& table, int code);
int KuvXmxToLower(const KuvXmxCharTable& table, int code);

// The collating class of the byte.
int KuvXmxCharClass(const KuvXmxCharTable& table, int code);

// In mode 2 only (else 0), with h the high and l the low byte of a 16-bit code:
//   LeadKind  2 when h is a lead byte, else 1 when l is, else 0
//   IsPair    1 when h is the first and l the second byte of a valid pair
//   CharKind  3 for a valid pair; else 2 when h is a lead byte; else 1 when h is 0 and l is a
//             lead byte; else 0
int KuvXmxLeadKind(const KuvXmxCharTable& table, int code);
int KuvXmxIsPair(const KuvXmxCharTable& table, int code);
int KuvXmxCharKind(const KuvXmxCharTable& table, int code);
