#include "control/AddressCheck.h"

#include "common/Text.h"

int CheckAddressParts(const AddressData& address, int type, const std::function<bool(const QString&)>& isTerritoryCode)
{
    static const QString kHomeCountry = QStringLiteral("64300");
    // Only type 0 means no participant: a stored type that names no entry of the list (-1) is still someone.
    if (type == 0 || address.KOD.isEmpty())
        return 0;
    if (address.S.size() < 2 || !isTerritoryCode || !isTerritoryCode(address.S))
        return 1;
    if (type > 3)
        return 0;
    if (address.KOD == kHomeCountry && address.S == QLatin1String("00"))
        return 5;
    if (address.KOD != kHomeCountry && address.S != QLatin1String("00"))
        return 6;
    if (!ZeroToEmpty(address.R).isEmpty() && address.R.trimmed().size() < 2)
        return 2;
    if (address.G.trimmed().size() < 2)
        return 3;
    if (!ZeroToEmpty(address.U).isEmpty() && address.U.trimmed().size() < 2)
        return 4;
    return 0;
}
