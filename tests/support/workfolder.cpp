/*
 * Makes the temporary folder current while the object lives and then goes back to the folder that
 * was current before.
 */
#include "workfolder.h"

#include <QDir>

WorkFolder::WorkFolder() : m_previous(QDir::currentPath())
{
    m_valid = m_dir.isValid() && QDir::setCurrent(m_dir.path());
}

WorkFolder::~WorkFolder()
{
    QDir::setCurrent(m_previous);
}
