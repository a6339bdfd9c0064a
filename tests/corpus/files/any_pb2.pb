
google/protobuf/any.protogoogle.protobuf"&
Any
type_url (	
value (Bv
com.google.protobufBAnyProtoPZ,google.golang.org/protobuf/types/known/anypb¢GPBªGoogle.Protobuf.WellKnownTypesbproto3