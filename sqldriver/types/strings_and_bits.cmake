# Character and bit string values.
