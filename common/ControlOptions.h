#pragma once

#include <QString>
#include <array>

// The fourteen control groups, in the order of the control-options dialog; each switches part of the control of a
// message on or off.
enum class ControlGroup {
    Basic,
    Account,
    INN,
    OKPO,
    OGRN,
    VO,
    CUR,
    OKSM,
    Name,
    DateGR,
    Bank,
    DocNeres,
    MCard,
    Terror,
};
inline constexpr int kControlGroupCount = 14;

struct ControlGroupInfo
{
    QString key;     // key of section "Check"
    QString caption; // item of the control-options dialog
};

const std::array<ControlGroupInfo, kControlGroupCount>& ControlGroups();

// The group whose caption the text contains, ignoring case (items are bound to flags by caption, not position);
// -1 when none.
int ControlGroupForCaption(const QString& text);

struct ControlOptions
{
    std::array<bool, kControlGroupCount> flags{true, true, true, true, true, true, true,
                                               true, true, true, true, true, true, true};
    bool DisableWarning = false;

    bool operator[](ControlGroup group) const { return flags[static_cast<size_t>(group)]; }
    bool& operator[](ControlGroup group) { return flags[static_cast<size_t>(group)]; }
    bool operator==(const ControlOptions&) const = default;
};
