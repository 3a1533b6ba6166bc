pegloft_fuzz(ini src/storage)
