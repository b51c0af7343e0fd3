// The session of a schema statement, and completing a schema object's name from the session's current catalog and schema, as the
// CREATE and DROP statements handed to the back end do when they are prepared. The parsed
// node itself is completed, so that the plan cloned from it and the tree carry the full name.
#pragma once

class CKuvPrepareContext;
class CKuvQualifiedName;
class CKuvSessionSettings;

// The context's session; 40972 without one.
CKuvSessionSettings& KuvSessionOf(CKuvPrepareContext& context);

// An empty catalog part becomes the session's catalog, then an empty schema part its schema.
void KuvCompleteObjectName(CKuvQualifiedName& name, CKuvPrepareContext& context);
// A schema name keeps its catalog in the schema part: an empty one becomes the session's
// catalog.
void KuvCompleteSchemaName(CKuvQualifiedName& name, CKuvPrepareContext& context);
