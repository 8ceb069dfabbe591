// The bridge script: desktop versions of the badge, notification and link interfaces on panel
// pages. Its body arrives with the panel bridge.
