/*
 * Builds a calculator dialog from a Design: a formula row of two input boxes, an optional
 * read-only constant, operator signs and a result box, above OK, Cancel and &Calculate buttons.
 * Typed text is parsed at once into kept values; focusing the first input clears the result, and
 * leaving an input rewrites it in its design format. &Calculate runs Calculate on the kept values,
 * shows and copies the result, then disables itself so Enter falls to OK until the second input
 * changes. Enter is routed by the event filter on the inputs and by keyPressEvent elsewhere.
 */
#include "plugins/calc/CalcForm.h"

#include "platform/forms/FocusByKey.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Screen.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QLineEdit* Box(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignRight);
    box->setMinimumWidth(80);
    return box;
}

QLabel* Sign(QWidget* parent, const QString& name, const QString& text)
{
    auto* sign = new QLabel(text, parent);
    sign->setObjectName(name);
    sign->setAlignment(Qt::AlignCenter);
    return sign;
}

// True only for key presses of Return or keypad Enter; the type check comes first so no other
// event is cast to QKeyEvent.
bool IsEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

CalcForm::CalcForm(const Design& design, QWidget* parent) : QDialog(parent), m_design(design)
{
    setObjectName(design.name);
    setWindowTitle(design.caption);

    auto* layout = new QVBoxLayout(this);
    auto* formula = new QGridLayout;
    int column = 0;
    // Each call fills one grid column, with the caption in row 0 if any and the widget in row 1.
    // The column advances even without a caption, so with a constant the result lands in column 6,
    // and without one in column 4.
    auto addColumn = [&](const QString& caption, QWidget* widget) {
        if (!caption.isEmpty())
            formula->addWidget(new QLabel(caption, this), 0, column);
        formula->addWidget(widget, 1, column);
        ++column;
    };

    m_first = Box(this, design.first.name);
    m_second = Box(this, design.second.name);
    m_result = Box(this, design.resultName);
    addColumn(design.first.label, m_first);
    addColumn(QString(), Sign(this, QStringLiteral("imgMultiply1"), design.firstOperator));
    addColumn(design.second.label, m_second);
    // m_constant stays null when the design names no constant; Form_Load checks this. NoFocus
    // keeps Tab and clicks off the box.
    if (!design.constantName.isEmpty()) {
        m_constant = Box(this, design.constantName);
        m_constant->setReadOnly(true);
        m_constant->setFocusPolicy(Qt::NoFocus);
        addColumn(QString(), Sign(this, QStringLiteral("imgMultiply2"), design.constantOperator));
        addColumn(design.constantLabel, m_constant);
    }
    addColumn(QString(), Sign(this, QStringLiteral("imgEquals"), QStringLiteral("=")));
    addColumn(design.resultLabel, m_result);
    layout->addLayout(formula);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const std::array<QString, 3> captions{QStringLiteral("&OK"), QStringLiteral("Cancel"), QStringLiteral("&Calculate")};
    // Index order is fixed: 0 is OK, 1 Cancel, 2 &Calculate, as cmdBut_Click and MainButton
    // expect. The object names become cmdBut0 to cmdBut2.
    for (std::size_t i = 0; i < cmdBut.size(); ++i) {
        cmdBut[i] = new QPushButton(captions[i], this);
        cmdBut[i]->setObjectName(QStringLiteral("cmdBut%1").arg(i));
        // Enter clicks the focused button, else the main one (see keyPressEvent).
        cmdBut[i]->setAutoDefault(false);
        buttons->addWidget(cmdBut[i]);
        connect(cmdBut[i], &QPushButton::clicked, this, [this, i] { cmdBut_Click(int(i)); });
    }
    layout->addLayout(buttons);
    setTabOrder(m_first, m_second);
    // &Calculate starts enabled, so it is marked as the default button.
    MarkMainButton();

    // The kept values follow what the user types; a box's own reformatting
    // does not feed back into its value.
    connect(m_first, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_firstValue = ReadInput(m_design.first, text); });
    connect(m_second, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_secondValue = ReadInput(m_design.second, text); });
    // "&Calculate" comes back when the second input changes (and, where the
    // design says so, the result box); a change in the first input alone
    // does not bring it back.
    connect(m_second, &QLineEdit::textChanged, this, &CalcForm::EnableCalculate);
    // cmdBut_Click sets the result text before disabling &Calculate, so this re-enable runs first
    // and the button still ends disabled.
    if (design.resultChangeEnablesCalculate)
        connect(m_result, &QLineEdit::textChanged, this, &CalcForm::EnableCalculate);
    m_first->installEventFilter(this);
    m_second->installEventFilter(this);

    Form_Load();
}

void CalcForm::Form_Load()
{
    // Shown with QString::number's default formatting.
    if (m_constant)
        m_constant->setText(QString::number(m_design.constant));
    adjustSize();
    platform::CentreOnScreen(*this);
}

void CalcForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs on the first show only; later shows keep the position and focus.
    if (!m_activated) {
        m_activated = true;
        // Again now that the window has its frame, so that the frame is centred.
        platform::CentreOnScreen(*this);
        m_first->setFocus();
    }
}

void CalcForm::SelectAllText(QLineEdit* box)
{
    box->setSelection(0, int(box->text().size()));
}

double CalcForm::ReadInput(const Input& input, const QString& text)
{
    // The design picks the parser per input.
    return input.wholeNumber ? ReadWholeNumber(text) : ReadNumber(text);
}

void CalcForm::First_GotFocus()
{
    // Entering the first input starts a new calculation, so the old result goes.
    m_result->clear();
    SelectAllText(m_first);
}

void CalcForm::Input_LostFocus(QLineEdit* box, InputFormat format, double value)
{
    // The box is left as typed when the design has no format, the box is blank, or the kept value
    // is not finite. setText does not emit textEdited, so the kept value is not re-parsed from the
    // reformatted text.
    if (format == InputFormat::None || box->text().trimmed().isEmpty() || !std::isfinite(value))
        return;
    box->setText(FormatInput(value, format));
}

void CalcForm::Second_GotFocus()
{
    SelectAllText(m_second);
}

void CalcForm::EnableCalculate()
{
    cmdBut[2]->setEnabled(true);
    MarkMainButton();
}

QPushButton* CalcForm::MainButton() const
{
    // &Calculate while enabled, otherwise OK; Cancel is never the main button.
    return cmdBut[2]->isEnabled() ? cmdBut[2] : cmdBut[0];
}

void CalcForm::MarkMainButton()
{
    // The default button's frame shows which button Enter runs.
    MainButton()->setDefault(true);
}

bool CalcForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_first) {
        if (event->type() == QEvent::FocusIn)
            First_GotFocus();
        else if (event->type() == QEvent::FocusOut)
            Input_LostFocus(m_first, m_design.first.format, m_firstValue);
        else if (IsEnter(event)) {
            GiveFocusByKey(*m_second);
            return true;
        }
    } else if (watched == m_second) {
        if (event->type() == QEvent::FocusIn)
            Second_GotFocus();
        else if (event->type() == QEvent::FocusOut)
            Input_LostFocus(m_second, m_design.second.format, m_secondValue);
        else if (IsEnter(event) && m_design.enterInSecondCalculates) {
            GiveFocusByKey(*cmdBut[2]);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CalcForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter where no box takes it runs the focused button, or else the
        // main one: "&Calculate" while it can, then "&OK".
        auto* button = qobject_cast<QPushButton*>(focusWidget());
        if (!button)
            button = MainButton();
        // A disabled button is not clicked, but Enter is still accepted so the dialog does not act
        // on it.
        if (button->isEnabled())
            button->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CalcForm::cmdBut_Click(int index)
{
    if (index == 0) {
        accept();
        return;
    }
    if (index == 1) {
        reject();
        return;
    }
    // Uses the kept values, not the current box text.
    const std::optional<QString> result = Calculate(m_firstValue, m_secondValue);
    if (!result) {
        platform::MsgBox(QStringLiteral("Error doing calculation."), m_design.errorStyle, m_design.errorTitle);
        return;
    }
    m_result->setText(*result);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(*result);
    // Focus first: disabling the focused button would pass the focus on to
    // the first input, which clears the result.
    cmdBut[0]->setFocus(Qt::TabFocusReason);
    // With &Calculate disabled, MarkMainButton makes OK the default, so the next Enter closes the
    // dialog.
    cmdBut[2]->setEnabled(false);
    MarkMainButton();
}
