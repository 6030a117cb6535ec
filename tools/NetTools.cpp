#include "tools/NetTools.h"

NetTools::NetTools(QObject *parent)
    : QObject(parent)
{
}
