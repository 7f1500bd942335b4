// Rule files from outside ("mirta-tool rules import"): any bytes are refused with a reason or written whole, and a
// set that was written exports to a file that imports to the same set again.
#include "FuzzTarget.h"
#include "dayselect/RuleTransfer.h"
#include "store/KeyedStore.h"

#include <memory>

MIRTA_FUZZ_TARGET(rules_json)
{
    static const std::unique_ptr<KeyedStore> store = KeyedStore::OpenInMemory();
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const RuleImportResult first = ImportRules(*store, json, true);
    if (!first.error.isEmpty()) {
        FUZZ_CHECK(first.imported == 0, first.error);
        return 0;
    }
    const QByteArray exported = ExportRules(*store);
    const RuleImportResult second = ImportRules(*store, exported, true);
    FUZZ_CHECK(second.error.isEmpty(), second.error + QStringLiteral("\n") + QString::fromUtf8(exported));
    FUZZ_CHECK(second.imported == first.imported,
               QStringLiteral("%1 rules, then %2").arg(first.imported).arg(second.imported));
    const QByteArray again = ExportRules(*store);
    FUZZ_CHECK(again == exported, QString::fromUtf8(exported) + QStringLiteral("\n---\n") + QString::fromUtf8(again));
    return 0;
}
