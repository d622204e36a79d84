#pragma once
// The locating and saving steps of the database file; filled in with them.
