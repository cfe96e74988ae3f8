#include "ui/toolkit/boxquestion.h"

#include "ui/toolkit/tipbox.h"

bool BoxQuestion::confirm(const QString &text)
{
    return tipbox::ask(text, tipbox::OkCancel, m_parent);
}
