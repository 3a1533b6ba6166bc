# The campaign section of settings.ini, read through the INI store.
pegloft_fuzz(campaign src/campaign src/storage)
