#pragma once

#include "message/data/AddressData.h"

#include <QString>
#include <functional>

// The check of one address for a participant of the type at `type` (the position of its type entry): 0 correct, or
// the fault: 1 the region code is no territory, 2 district, 3 settlement, 4 street too short, 5 a home-country
// address without a region, 6 a foreign address with a region. An address without a country code, or of a
// participant of type 0 ("нет данных"), is not checked; a type that names no entry (-1) is checked in full.
int CheckAddressParts(const AddressData& address, int type, const std::function<bool(const QString&)>& isTerritoryCode);
