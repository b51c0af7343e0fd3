# Files and file search, message-file reader, configuration profile, runtime start-up.
