
google/protobuf/duration.protogoogle.protobuf"*
Duration
seconds (
nanos (Bƒ
com.google.protobufBDurationProtoPZ1google.golang.org/protobuf/types/known/durationpbø¢GPBªGoogle.Protobuf.WellKnownTypesbproto3