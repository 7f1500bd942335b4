#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <unordered_map>

// The name of participant n's field: prefix, digit, suffix ("NAMEU" 0 → "NAMEU0", "VD" 1 "3" → "VD13"). The rules
// ask for these names thousands of times per message, so each is built once per thread; the prefix and suffix are
// literals, known by their address.
inline const QString& N(const char* prefix, int n, const char* suffix = "")
{
    struct Key
    {
        const char* prefix;
        int n;
        const char* suffix;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash
    {
        size_t operator()(const Key& key) const
        {
            return std::hash<const void*>()(key.prefix) ^ (std::hash<const void*>()(key.suffix) << 1)
                   ^ static_cast<size_t>(key.n);
        }
    };
    thread_local std::unordered_map<Key, QString, KeyHash> names;
    const Key key{prefix, n, suffix};
    auto it = names.find(key);
    if (it == names.end())
        it = names.emplace(key, QLatin1String(prefix) + QString::number(n) + QLatin1String(suffix)).first;
    return it->second;
}

// The table field of address part S … O (0 … 6) without the participant's digit: "AMR_S" … or "ADRESS_S" ….
inline const char* AddressFieldPrefix(bool location, int part)
{
    static const char* const registration[] = {"AMR_S", "AMR_R", "AMR_G", "AMR_U", "AMR_D", "AMR_K", "AMR_O"};
    static const char* const place[] = {"ADRESS_S", "ADRESS_R", "ADRESS_G", "ADRESS_U",
                                        "ADRESS_D", "ADRESS_K", "ADRESS_O"};
    return location ? place[part] : registration[part];
}

// The stay-document summary field of participant n (0 … 4): "VD0407", "VD1417" … "VD4447".
inline const QString& StaySummaryName(int n)
{
    static const char* const suffixes[] = {"407", "417", "427", "437", "447"};
    return N("VD", n, suffixes[n]);
}
