#pragma once

#include "ui/toolkit/checkbox.h"
#include "ui/toolkit/combobox.h"
#include "ui/toolkit/editbox.h"
#include "ui/toolkit/toolkitlook.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QStringList>
#include <vector>

// The controls of a settings page that show fields of the edit copy, each bound to its field
// when it is made; the page places them. Loading shows each stored value as it is, neither
// clamped to the control's range nor reported as a change; storing writes back only what the
// operator changed. So a value a control cannot show (a number beyond its box's range, an index
// beyond the combo's list, a switch stored as 2) survives a visit to the page, and the confirm
// step finds no change that nobody made. Pages name each control after its field, so that tests
// find it.
class RecordFields
{
public:
    static constexpr int kRowHeight = 50;

    EditBox *number(const QString &name, const QString &label, int minimum, int maximum, int *field,
                    int divisor = 1, const QString &unit = QString())
    {
        auto *box = new EditBox(label, minimum, maximum, nullptr, divisor, unit);
        box->setObjectName(name);
        m_numbers.push_back({box, field});
        return box;
    }

    // The box shows ticked while the field is not off; ticking stores on, unticking off.
    CheckBox *option(const QString &name, const QString &label, int *field, int on = 1, int off = 0)
    {
        auto *box = new CheckBox(label);
        box->setObjectName(name);
        box->setMinimumHeight(kRowHeight);
        m_switches.push_back({box, field, on, off});
        return box;
    }

    // A combo whose item position is the stored value; without a field the page loads and
    // stores it itself.
    ComboBox *choice(const QString &name, const QStringList &items, int *field = nullptr,
                     int width = 240)
    {
        auto *box = new ComboBox;
        box->setObjectName(name);
        box->setFont(ToolkitLook::pixelFont(24));
        box->setItemStyle(kRowHeight);
        box->setFixedSize(width, kRowHeight);
        box->addItems(items);
        if (field)
            m_choices.push_back({box, field});
        return box;
    }

    // The yellow caption of a row, as the number boxes have theirs; where captions are long, a
    // smaller size lets one break into two lines.
    static QLabel *caption(const QString &text, int width = 260, int pixelSize = 27)
    {
        auto *label = new QLabel(text);
        label->setObjectName(QStringLiteral("rowCaption"));
        label->setFixedSize(width, kRowHeight);
        label->setWordWrap(true);
        label->setStyleSheet(
                QStringLiteral("QLabel{color: %1;font-family: SimHei;font-size: %2px;}")
                        .arg(ToolkitLook::kHighlightYellow.name())
                        .arg(pixelSize));
        return label;
    }

    void load() const
    {
        for (const Number &number : m_numbers) {
            number.box->setInputValue(*number.field);
            number.box->setValue();
        }
        for (const Switch &option : m_switches)
            option.box->setCheckedSilently(*option.field != option.off);
        for (const Choice &choice : m_choices) {
            const QSignalBlocker blocker(choice.box);
            const int value = *choice.field;
            choice.box->setCurrentIndex(value >= 0 && value < choice.box->count() ? value : -1);
        }
    }

    void store() const
    {
        for (const Number &number : m_numbers)
            *number.field = number.box->value();
        for (const Switch &option : m_switches) {
            if (option.box->isChecked() != (*option.field != option.off))
                *option.field = option.box->isChecked() ? option.on : option.off;
        }
        for (const Choice &choice : m_choices) {
            if (choice.box->currentIndex() >= 0)
                *choice.field = choice.box->currentIndex();
        }
    }

private:
    struct Number
    {
        EditBox *box;
        int *field;
    };
    struct Switch
    {
        CheckBox *box;
        int *field;
        int on;
        int off;
    };
    struct Choice
    {
        QComboBox *box;
        int *field;
    };

    std::vector<Number> m_numbers;
    std::vector<Switch> m_switches;
    std::vector<Choice> m_choices;
};
