#pragma once

/* numtext: the control key of a Russian bank account and money amounts in Russian words.
 *
 * Texts are single-byte, code page 1251. A short string is a length byte (0-255) followed by that many characters;
 * result buffers are 256 bytes supplied by the caller. Amounts are the x87 80-bit extended type. Every export uses
 * the platform's C calling convention, never throws, and keeps no state apart from the random generator's. */

#include <stdint.h>

#if defined(NUMTEXT_BUILD)
#define NUMTEXT_API __attribute__((visibility("default")))
#else
#define NUMTEXT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The account with its control key written into position 9. bankPart is a short string of 3 digits, account a short
 * string of 20 digits whose position 9 the caller has set to "0". A non-digit, or another length, gives the empty
 * short string. */
NUMTEXT_API void CalcKey(unsigned char result[256], const unsigned char* bankPart, const unsigned char* account);

/* The amount in words, then the suffix (zero-terminated; NULL is taken as empty), then the kopecks as two digits
 * ("05") or nothing when they are zero; leading and trailing blanks removed, cut to 255 characters. A negative
 * amount, an amount of 10^15 or more, and a value that is not a number give the empty short string. */
NUMTEXT_API void SumSpell(unsigned char result[256], long double amount, const char* suffix);

/* The amount times 10000 as the three parts of its 80-bit form: significand bits 0-31, 32-63, and the sign and
 * exponent word. A NULL out pointer is skipped. */
NUMTEXT_API void ToLMoney(long double amount, uint32_t* low, uint32_t* high, uint16_t* exponent);

/* The value that ToLMoney split, divided by 10000 again. */
NUMTEXT_API long double FromLMoney(uint32_t low, uint32_t high, uint16_t exponent);

/* A random integer strictly greater than lower and smaller than upper, each such value equally likely. When no value
 * lies between the bounds, lower itself. */
NUMTEXT_API int32_t SelRandom(int32_t lower, int32_t upper);

#ifdef __cplusplus
}
#endif
