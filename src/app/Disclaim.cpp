#include "app/Disclaim.h"

#include "ui/Look.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvale {

// The double spaces belong to the texts.
const QString TfrmDisclaim::NoteText =
    QStringLiteral("NOTE:  While effort was made to ensure the accuracy of these calculations,");
const QString TfrmDisclaim::WarrantyText =
    QStringLiteral("there is  NO WARRANTY,  expressed or implied, for the accuracy or applicability of this "
                   "information to your particular financial question.");
const QString TfrmDisclaim::AdviceText =
    QStringLiteral("Please consult your own financial advisor before making any financial decision.");

TfrmDisclaim::TfrmDisclaim(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmDisclaim"));
    setWindowTitle(QStringLiteral("Disclaimer"));
    setFont(WindowFont());
    setFixedSize(ClientWidth, ClientHeight);

    QWidget *panel = WhitePanel(this, QRect(0, 0, ClientWidth, 131)).inner;
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(3);
    const auto paragraph = [panel, layout](const QString &text, const QColor &colour, bool bold) {
        auto *label = new QLabel(text, panel);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        // Plain text keeps the double spaces.
        label->setTextFormat(Qt::PlainText);
        SetTextColour(label, colour);
        QFont font = label->font();
        font.setBold(bold);
        label->setFont(font);
        layout->addWidget(label);
        return label;
    };
    paragraph(NoteText, Qt::black, false);
    m_warranty = paragraph(WarrantyText, Qt::red, true);
    paragraph(AdviceText, Qt::black, false);

    m_ok = new QPushButton(QStringLiteral(" &OK"), this);
    m_ok->setObjectName(QStringLiteral("bbOK"));
    m_ok->setGeometry((ClientWidth - 75) / 2, 133, 75, 24);
    m_ok->setToolTip(QStringLiteral("Close Disclaimer window."));
    m_ok->setAccessibleDescription(m_ok->toolTip());
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace corvale
