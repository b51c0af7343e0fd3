# Unicode tables and classes, character sets, collations, SQL identifiers and keywords.
