#pragma once

#include "message/MessageLookups.h"

class KeyedStore;

// The message object's look-ups over the program's directories: countries from the store, territories from
// "okato.txt", banks from the loaded bank directory, and the loading flags of the background lists. The store must
// outlive the look-ups; the program installs them once its database is open.
MessageLookups DirectoryLookups(KeyedStore& store);
