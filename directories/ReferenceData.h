#pragma once

// The shipped reference tables (data/currencies.tsv, data/oksm.tsv), built into the program so that a database
// created anywhere starts with them. UTF-8, TAB-separated, no header line.
const char* CurrenciesTsv();
const char* CountriesTsv();
