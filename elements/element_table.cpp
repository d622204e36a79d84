// filled in by the folder's developer
