#include "features/cleaning/RecycleBinPolicy.h"

#include "features/leftovers/RecycleBinRoom.h"

RecycleBinPolicy recycleBinPolicy(const QString &path)
{
    // One reading of the policies and the room for the whole program: the game leftovers ask
    // the same question of the same machine.
    const RecycleBinRoom room = recycleBinRoomOf(path);
    return {room.available, room.roomBytes, room.volumeFull};
}
