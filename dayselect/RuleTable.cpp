/*
 * Describes the rules table for the store's table dictionary: its fields with their types and text
 * widths, and a single key order on ID. The field names here are the ones the rule editor, the
 * rule list and the transfer code read and write by name. Import checks text lengths against the
 * widths given here.
 */
#include "dayselect/RuleTable.h"

std::vector<TableDef> RuleTableDefs()
{
    // Width matters only for text fields. Numeric fields keep the default 0, which the import
    // check treats as no length limit.
    auto field = [](const char* name, FieldType type, int width = 0) {
        return FieldDef{QString::fromLatin1(name), type, width};
    };
    TableDef rules;
    rules.name = QString::fromLatin1(kRulesTable);
    rules.fields = {
        field("ID", FieldType::Int32),
        field("Name", FieldType::Text, 254),
        field("Enable", FieldType::Int16),
        // One character per condition and per action.
        field("EnRules", FieldType::Text, 15),
        field("Days", FieldType::Int32),
        field("Debet", FieldType::Text, 254),
        field("Credit", FieldType::Text, 254),
        field("Ground", FieldType::Text, 254),
        field("Sum1", FieldType::Float),
        field("Sum2", FieldType::Float),
        field("OurPayer", FieldType::Int32),
        field("OurReceiver", FieldType::Int32),
        field("TypePayer", FieldType::Int32),
        field("TypeReceiver", FieldType::Int32),
        field("MonthReg", FieldType::Int32),
        field("FirstOp", FieldType::Int32),
        field("Actions", FieldType::Text, 5),
        // Codes go into VO (4 characters) or DOP_V and PRIZ6001 (32); a longer code is the officer's to see.
        field("ActionVO", FieldType::Text, 32),
        field("ActionDESCR_1", FieldType::Text, 254),
        field("ActionDESCR_2", FieldType::Text, 254),
        field("ActionPRIZ6001", FieldType::Text, 32),
        field("ActionColor", FieldType::Int32),
    };
    // The single key order, named ID and built on the ID field.
    rules.keyOrders.push_back(KeyOrderDef{QStringLiteral("ID"), QStringLiteral("ID")});
    return {rules};
}
