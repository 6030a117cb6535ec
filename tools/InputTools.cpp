#include "tools/InputTools.h"

InputTools::InputTools(QObject *parent)
    : QObject(parent)
{
}
