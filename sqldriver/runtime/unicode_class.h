// Character classes of 16-bit codes: 1 when the code is in the class, else 0.
//
// With the Unicode tables loaded (unicode_tables.h) a class is the union of its tables:
//   upper 7; lower 4; alpha 4, 7, 0; digit 3; xdigit 8; space 6; punct 5; alnum 7, 4, 0, 3;
//   graph 5, 7, 4, 0, 3; print 4, 7, 5, 0, 3, 1; cntrl 2; combining 9.
// Until then each test is the run-time library's (C locale) on the code's low byte, so 0x0141
// tests as 0x41; KuvUcIsCombining then answers 0.
#pragma once

int KuvUcIsUpper(char16_t code);
int KuvUcIsLower(char16_t code);
int KuvUcIsAlpha(char16_t code);
int KuvUcIsDigit(char16_t code);
int KuvUcIsXDigit(char16_t code);
int KuvUcIsSpace(char16_t code);
int KuvUcIsPunct(char16_t code);
int KuvUcIsAlnum(char16_t code);
int KuvUcIsGraph(char16_t code);
int KuvUcIsPrint(char16_t code);
int KuvUcIsCntrl(char16_t code);
int KuvUcIsCombining(char16_t code);
